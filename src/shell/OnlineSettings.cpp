/*
 * Passes the certificate file and service address from the settings on to the transport and the
 * game, and words the player's warning.
 */
#include "shell/OnlineSettings.h"

#include "game/MainCanvas.h"

std::string applyOnlineSettings(MainCanvas& mc, CurlHttpOptions& http, const SettingReader& get) {
    http.caFile = get("service_ca").value_or("");
    const std::string url = get("service").value_or("");
    std::string why;
    if (!mc.setOnlineService(url, &why)) {
        // A refused address is replaced by the empty one; the message shows the address as
        // configured.
        mc.setOnlineService("", &why);
        return "オンラインサービスの設定 (service) が使えません: " + url;
    }
    if (url.rfind("http://", 0) == 0)
        return "オンラインサービスの設定が http:// です。ID とパスワードは暗号化されずに送られます。";
    return {};
}
