// Real files for the platforms that run on this machine (headless, desktop).
#pragma once

#include "platform/Platform.h"

#include <string>
#include <vector>

namespace posixfiles {

std::optional<std::vector<uint8_t>> readFile(const std::string& path, Platform::FileError* error);
// Writes "path.tmp" in the same folder, fsyncs it, renames it over path and
// fsyncs the folder. Creates the folder (and its parents) when missing.
Platform::FileError writeFileAtomic(const std::string& path, const uint8_t* data, size_t size);
bool exists(const std::string& path);
bool makeDirs(const std::string& dir);

// $XDG_DATA_HOME/zelvor, or ~/.local/share/zelvor; an empty variable counts
// as unset. ZELVOR_DATA_DIR overrides both.
std::string defaultSaveDir();
// Where screenshots go: $XDG_PICTURES_DIR/zelvor, or ~/Pictures/zelvor; an
// empty variable counts as unset.
std::string defaultPictureDir();
// Folder of the running executable.
std::string executableDir();
// Resource folders in lookup order: ZELVOR_RESOURCE_DIR, beside the
// executable, the installed tree's share/zelvor seen from the executable,
// then the install prefix's share/zelvor.
std::vector<std::string> defaultResourceDirs();
std::string defaultPluginDir();

Platform::FileError errorFromErrno(int e);

} // namespace posixfiles
