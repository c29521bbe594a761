/*
 * An empty picture table, built on first call and shared afterwards.
 */
#include "../kit.h"
#include "modules.h"
namespace art {
const PictureTable& jetgauges_pictures() {
    static const PictureTable table{};
    return table;
}
}  // namespace art
