// Everything a module's sources use from the framework: the records and
// their builders, the host's services, the numeric helpers, the drawing
// flags and the simulator's names.
#pragma once

#include "gauge/abi.h"
#include "gauge/builders.h"
#include "gauge/helpers.h"
#include "gauge/image_flags.h"
#include "gauge/module.h"
#include "gauge/vocabulary.h"
