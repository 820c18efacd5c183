#pragma once

#include "main/shell/controller/AnalysisActor.h"

namespace qv {

// Actors that decide keepsakes with the analysis's own sculptor on the real vision models. Each
// actor owns its sculptor, so the album views it keeps live exactly as long as the actor.
ActorFactory sculptorActors();

}  // namespace qv
