#pragma once

// Points the trains' platform queries at the platform tables (set by the
// controller's wiring, again whenever the tables are emptied for a new world).
void linkTrainsToPlatforms();
