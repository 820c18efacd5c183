#pragma once

// JSON checks the fit records' tests share.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/geometry/Rect.h"
#include "platform/json/Coding.h"

namespace qv::test {

// The error decoding `text` as T throws; a decoded record fails the test.
template <class T>
json::Error decodeError(std::string_view text) {
    try {
        json::decode<T>(text);
    } catch (const json::Error& e) {
        return e;
    }
    ADD_FAILURE() << "decoded: " << text;
    return json::Error(json::Error::Kind::invalidValue, {}, "decoded");
}

// How a decoding failure is expected: its kind, where (the coding path's text) and, when not
// empty, its description.
struct Failure {
    const char* name;
    const char* json;
    json::Error::Kind kind;
    const char* path;
    const char* description = "";
};

template <class T>
void expectFailure(const Failure& f) {
    const json::Error e = decodeError<T>(f.json);
    EXPECT_EQ(e.kind(), f.kind) << f.json << ": " << e.what();
    EXPECT_EQ(json::pathText(e.path()), f.path) << f.json;
    if (*f.description) {
        EXPECT_EQ(e.description(), f.description) << f.json;
    }
}

// A record written in both forms reads back equal.
template <class T>
void expectRoundTrip(const T& record) {
    for (const auto format : {json::Format::compact, json::Format::giftFile}) {
        const std::string text = json::encode(record, format);
        EXPECT_EQ(json::decode<T>(text), record) << text;
    }
}

inline geo::Rect rect(double x, double y, double width, double height) {
    return {{x, y}, {width, height}};
}

}  // namespace qv::test
