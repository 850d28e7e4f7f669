#pragma once

// Points the trains' platform queries at the platform tables.
void linkTrainsToPlatforms();
