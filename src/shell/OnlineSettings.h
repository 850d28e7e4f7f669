// The online service's settings, read through the settings file's reader:
// "service" (the address, https; http only when written so) and
// "service_ca" (a PEM file of certificates to trust for it).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shell/CurlHttp.h"

class MainCanvas;

using SettingReader = std::function<std::optional<std::string>(const std::string& key)>;

// Sets the game's service address and the transport's trusted certificates.
// Returns a message for the player (UTF-8) when the address cannot be used
// or sends the login unencrypted; empty otherwise.
std::string applyOnlineSettings(MainCanvas& mc, CurlHttpOptions& http, const SettingReader& get);
