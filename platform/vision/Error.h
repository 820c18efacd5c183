#pragma once

#include <stdexcept>

namespace qv::vision {

// A vision call that failed as a whole: a model is missing or unreadable, the
// image can't be read, a network failed, or a mask was asked for instances it
// doesn't hold. Callers report "unavailable"; a failure never comes back as an
// empty result list.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace qv::vision
