#pragma once

// The subjects the builder benchmarks measure on: drawn fixtures lifted as the cut-out road
// lifts them (by their own transparency, so no vision is called) and textures of 1024 pixels.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/objects/Carving.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/imageio/ImageSource.h"
#include "testing/platform/ScriptedService.h"

namespace qv::bench {

struct Subject {
    SubjectPixels pixels;
    gfx::Image texture;
};

// The image drawn so that its longer side is 1024 pixels.
inline gfx::Image texture1024(const gfx::Image& image) {
    const double scale = 1024.0 / double(std::max(image.width(), image.height()));
    const auto w = std::int64_t(std::round(double(image.width()) * scale));
    const auto h = std::int64_t(std::round(double(image.height()) * scale));
    auto context = gfx::BitmapContext::create(w, h);
    context->draw(image, 0, 0, double(w), double(h));
    return *context->makeImage();
}

// A fixture of tools/snapshot/testdata as a 192-pixel grid of `form`, its texture 1024 pixels.
inline Subject fixture(const std::string& name, SubjectPixels::Form form) {
    const std::string path = std::string(QUORVEL_SNAPSHOT_TESTDATA_DIR) + "/" + name;
    const auto source = imageio::ImageSource::open(path);
    if (!source) throw std::runtime_error(name + " is missing");
    vision::ScriptedService::Script failing;
    failing.failure = "the fixture has its own transparency";
    vision::ScriptedService vision(failing);
    const auto photo = *SubjectLifter::upright(*source, 1024);
    const auto cut = SubjectLifter(vision).select(photo, SubjectChoice::automatic());
    if (!cut) throw std::runtime_error(name + " gives no cut-out");
    auto grid = SubjectLifter::grid(cut->image);
    if (!grid || std::max(grid->pixels.width, grid->pixels.height) != 192)
        throw std::runtime_error(name + " gives no 192-pixel grid");
    grid->pixels.form = form;
    return Subject{grid->pixels, texture1024(cut->image)};
}

// The carved relief of a subject's grid: what each builder is measured against.
template <const Subject& (*subject)()>
void carving(benchmark::State& state) {
    const Subject& s = subject();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Carving::make(int(s.pixels.width), int(s.pixels.height),
                                               s.pixels.rgba, s.texture, std::nullopt));
    }
}

}  // namespace qv::bench
