#pragma once

namespace qv::desktop {

// Whether the user asked for less motion: $QUORVEL_REDUCE_MOTION when set ("1"/"true" or
// "0"/"false"), else GNOME's "enable-animations" turned off. Off when neither says. Asked anew at
// each call: the user may change it while the application runs.
bool reduceMotion();

}  // namespace qv::desktop
