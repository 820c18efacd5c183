#include <fstream>
#include <iterator>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "tools/snapshot/Commands.h"
#include "tools/snapshot/StreetSamples.h"

namespace qv::snapshot {
namespace {

// `snapshot street RECORD OUT.png`: the street diorama of a sample record (a structure's case
// name, "bridge", "crossing", …) or of a JSON file holding one street record, read as analysis
// records and gift files are read.
const ModelRegistration street{{
    .name = "street",
    .inputs = "CASE|RECORD.json",
    .inputCount = 1,
    .model = [](const tools::Arguments& a) -> ModelOrError {
        const std::string& record = a.positional[0];
        if (auto sample = streetSample(record)) return sample->model();
        std::ifstream in(record, std::ios::binary);
        if (!in) return record + ": neither a street structure's case name nor a readable file";
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        try {
            return json::decode<StreetscapeFit>(text).model();
        } catch (const json::Error& e) {
            return record + ": " + e.what();
        }
    },
}};

}  // namespace
}  // namespace qv::snapshot
