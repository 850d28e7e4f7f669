/*
 * Passes the first argument, converted to UTF-8, to a platform's openUrl, failing early when no
 * platform is set or the address is empty.
 */
#include "view2d/IApplication.h"

#include "platform/Platform.h"

Platform* IApplication::s_platform = nullptr;

bool IApplication::launch(int32_t target, const std::vector<J_String>& args) {
    if (!s_platform) return false;
    return launch(*s_platform, target, args);
}

bool IApplication::launch(Platform& p, int32_t, const std::vector<J_String>& args) {
    if (args.empty() || args[0].isEmpty()) return false;
    return p.openUrl(args[0].toUtf8());
}
