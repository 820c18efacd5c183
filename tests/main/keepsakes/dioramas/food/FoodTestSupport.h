#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "main/survey/SceneSurvey.h"
#include "platform/graphics/Image.h"

namespace qv::test {

using Theme = charm::Kind;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A survey drawn cell by cell: every colour opaque, nothing excluded unless asked.
struct Survey {
    SceneSurvey survey;

    explicit Survey(std::optional<Theme> kind = std::nullopt, LabelScores scores = {},
                    Rgb background = {}, double aspect = 1) {
        survey.kind = kind;
        survey.scores = std::move(scores);
        survey.aspectRatio = aspect;
        fill(0, 0, 95, 95, background);
    }

    // Columns c0…c1 and rows r0…r1, both inclusive.
    Survey& fill(int c0, int r0, int c1, int r1, Rgb color) {
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) cell(c, r, color);
        }
        return *this;
    }
    Survey& cell(int c, int r, Rgb color) {
        std::uint8_t* p = &survey.data[4 * (r * SceneSurvey::side + c)];
        p[0] = std::uint8_t(color.r), p[1] = std::uint8_t(color.g), p[2] = std::uint8_t(color.b);
        p[3] = 255;
        return *this;
    }
    Survey& exclude(int c, int r) {
        survey.excluded[r * SceneSurvey::side + c] = true;
        return *this;
    }

    operator const SceneSurvey&() const { return survey; }
};

// A rectangle of survey cells in the photo's unit square, each coordinate divided by 96 (the
// meal and the platter) or multiplied by 1/96 (the takeout pair), which can differ in the last
// bit.
inline geo::Rect cells(double x, double y, double w, double h) {
    return {{x / 96, y / 96}, {w / 96, h / 96}};
}
inline geo::Rect scaledCells(double x, double y, double w, double h) {
    constexpr double scale = 1.0 / 96;
    return {{x * scale, y * scale}, {w * scale, h * scale}};
}

// An RGBA picture drawn pixel by pixel; small enough that the detectors see it at scale 1.
struct Picture {
    int width, height;
    std::vector<std::uint8_t> rgba;

    Picture(int w, int h, Rgb background) : width(w), height(h), rgba(std::size_t(4) * w * h) {
        rect(0, 0, w - 1, h - 1, background);
    }
    void pixel(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint8_t* p = &rgba[4 * (std::size_t(y) * width + x)];
        p[0] = std::uint8_t(c.r), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.b), p[3] = 255;
    }
    // Columns x0…x1 and rows y0…y1, inclusive.
    Picture& rect(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) pixel(x, y, c);
        }
        return *this;
    }
    // The pixels within `radius` of the centre.
    Picture& disc(int cx, int cy, int radius, Rgb c) {
        for (int y = cy - radius; y <= cy + radius; ++y) {
            for (int x = cx - radius; x <= cx + radius; ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) pixel(x, y, c);
            }
        }
        return *this;
    }
    // A triangle pointing down: `halfWidth` either side of cx at row y0, narrowing to cx at y1.
    Picture& downTriangle(int cx, int y0, int y1, int halfWidth, Rgb c) {
        for (int y = y0; y <= y1; ++y) {
            const int half = halfWidth * (y1 - y) / (y1 - y0);
            rect(cx - half, y, cx + half, y, c);
        }
        return *this;
    }
    gfx::Image image() const { return *gfx::Image::fromRGBA(rgba, width, height); }
};

}  // namespace qv::test
