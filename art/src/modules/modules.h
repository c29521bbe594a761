// The picture tables of the six modules, one source file each.
#pragma once

#include "../pictures.h"

namespace art {

const PictureTable& toral_mainpanel_pictures();
const PictureTable& veska_mainpanel_pictures();
const PictureTable& navcompass_pictures();
const PictureTable& jetgauges_pictures();
const PictureTable& fuelsystem_pictures();
const PictureTable& powerplant_pictures();

}  // namespace art
