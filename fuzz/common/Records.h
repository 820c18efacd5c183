#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fuzz/common/Fuzz.h"
#include "platform/json/Coding.h"

namespace qv::fuzz {

// The record a JSON text decodes to, or nothing when it does not decode. A decoded record must
// read back to itself from both written forms, and its writing must be stable from then on.
template <class T>
std::optional<T> decodedRecord(std::string_view text) {
    std::optional<T> record;
    try {
        record = json::decode<T>(text);
    } catch (const json::Error&) {
        return std::nullopt;
    }
    for (const auto format : {json::Format::compact, json::Format::giftFile}) {
        const std::string written = json::encode(*record, format);
        const T again = json::decode<T>(written);
        QV_FUZZ_CHECK(again == *record);
        QV_FUZZ_CHECK(json::encode(again, format) == written);
    }
    return record;
}

}  // namespace qv::fuzz
