// The picture tables of the six modules, one source file each.
#pragma once

#include "../kit.h"
#include "../pictures.h"

namespace art {

const PictureTable& toral_mainpanel_pictures();
const PictureTable& veska_mainpanel_pictures();
const PictureTable& navcompass_pictures();
const PictureTable& jetgauges_pictures();
const PictureTable& fuelsystem_pictures();
const PictureTable& powerplant_pictures();

// Gauges put together for review, with their needles at the calibration
// values, or cards at three turns.
const PreviewTable& toral_mainpanel_previews();
const PreviewTable& veska_mainpanel_previews();
const PreviewTable& navcompass_previews();
const PreviewTable& jetgauges_previews();
const PreviewTable& fuelsystem_previews();
const PreviewTable& powerplant_previews();

// The needle's turns at the values of a calibration table, for a needle
// drawn along +x: the directions from its pivot to the points.
std::vector<double> turns_at_points(Pt pivot, const std::vector<CalPoint>& points);
// The same for a needle without a table: the values are its turns.
std::vector<double> turns_of(const std::vector<double>& values, double (*turn)(double));

}  // namespace art
