/*
 * Implements the desktop side of Platform: message boxes, file choosers, the browser, a one-line
 * text entry, stored passwords and HTTP posts. GTK and libsecret are compiled in when their
 * headers are found; without them message boxes fall back to SDL, and file choosing and password
 * storage report no result. The text entry is a small state machine: beginTextEntry opens it,
 * entryEvent feeds it SDL events until Return or Escape closes it, and pollTextEntry hands over
 * the outcome. The dialogs block their caller until the player answers.
 */
#include "shell/SdlPlatform.h"

#include "runtime/J_String.h"

#include <cstdio>
#include <cstring>
#include <optional>

#if __has_include(<gtk/gtk.h>)
#include <gtk/gtk.h>
// Decided by the headers found at compile time; whether a display can be reached is tested again
// at run time by gtk_init_check.
#define ZELVOR_HAVE_GTK 1
#endif
#if __has_include(<libsecret/secret.h>)
#include <libsecret/secret.h>
#define ZELVOR_HAVE_SECRET 1
#endif

SdlPlatform::SdlPlatform() = default;
SdlPlatform::~SdlPlatform() = default;

// --- dialogs ------------------------------------------------------------------

#ifdef ZELVOR_HAVE_GTK
namespace {
// GTK draws the game's Japanese texts with the desktop's fonts; SDL's own X11
// box draws them with the core X fonts, which hold no Japanese, so the player
// would read mojibake. Nothing when GTK cannot reach the display.
std::optional<Platform::MsgResult> gtkMessageBox(const std::string& text, const std::string& caption,
                                                 Platform::MsgButtons buttons) {
    using R = Platform::MsgResult;
    // Tried once per process and the answer kept, so a failed start of GTK sends later boxes
    // straight to SDL as well.
    static const bool ready = gtk_init_check(nullptr, nullptr);
    if (!ready) return std::nullopt;
    // The text goes through "%s" because GTK takes a printf format here; a percent sign in a
    // message would otherwise be read as a conversion. GTK's own buttons are left out so that the
    // ones added below can carry our ids.
    GtkWidget* dlg = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE,
                                            "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dlg), caption.empty() ? "ZELVOR" : caption.c_str());
    // The box has no GTK parent, since the game window belongs to SDL, so nothing else would hold
    // it in front of the game.
    gtk_window_set_keep_above(GTK_WINDOW(dlg), TRUE);
    GtkDialog* d = GTK_DIALOG(dlg);
    R closed = R::Ok; // the answer when the box is closed without a button
    switch (buttons) {
    case Platform::MsgButtons::Ok:
        // The ids 0 to 3 mean Ok, Yes, No and Cancel, the same as in the SDL box. GTK's own
        // responses, such as the one for closing the box, are negative and so cannot collide with
        // them.
        gtk_dialog_add_button(d, "OK", 0);
        gtk_dialog_set_default_response(d, 0);
        break;
    case Platform::MsgButtons::YesNo:
        gtk_dialog_add_button(d, "はい", 1);
        gtk_dialog_add_button(d, "いいえ", 2);
        gtk_dialog_set_default_response(d, 1);
        closed = R::No;
        break;
    case Platform::MsgButtons::YesNoCancel:
        gtk_dialog_add_button(d, "はい", 1);
        gtk_dialog_add_button(d, "いいえ", 2);
        gtk_dialog_add_button(d, "キャンセル", 3);
        gtk_dialog_set_default_response(d, 1);
        closed = R::Cancel;
        break;
    }
    // Runs GTK's own loop until an answer comes; the game's tick stands still meanwhile.
    const int id = gtk_dialog_run(d);
    gtk_widget_destroy(dlg);
    // No GTK main loop runs between dialogs, so the pending events are worked off here; otherwise
    // the destroyed box could stay on the screen.
    while (gtk_events_pending())
        gtk_main_iteration();
    switch (id) {
    case 0:
        return R::Ok;
    case 1:
        return R::Yes;
    case 2:
        return R::No;
    case 3:
        return R::Cancel;
    default:
        return closed;
    }
}
} // namespace
#endif

Platform::MsgResult SdlPlatform::messageBox(const std::string& text, const std::string& caption,
                                            MsgButtons buttons) {
#ifdef ZELVOR_HAVE_GTK
    // An empty result means GTK could not start, not that the player declined, so the question is
    // then asked through SDL.
    if (const auto r = gtkMessageBox(text, caption, buttons)) return *r;
#endif
    // Must outlive the SDL_ShowMessageBox call, because data below holds a bare pointer to these
    // buttons.
    std::vector<SDL_MessageBoxButtonData> b;
    switch (buttons) {
    case MsgButtons::Ok:
        // Return and Escape both press the single button. In the other two cases Escape lands on
        // the last button, which is the declining one.
        b = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
        break;
    case MsgButtons::YesNo:
        b = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "はい"},
             {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "いいえ"}};
        break;
    case MsgButtons::YesNoCancel:
        b = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "はい"},
             {0, 2, "いいえ"},
             {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 3, "キャンセル"}};
        break;
    }
    const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION, m_window, caption.c_str(), text.c_str(),
                                  static_cast<int>(b.size()), b.data(), nullptr};
    // Stays -1 when the box is closed without a button; that and id 0 both end in the default
    // branch, which gives Ok, No or Cancel by the kind of box.
    int id = -1;
    if (SDL_ShowMessageBox(&data, &id) != 0) {
        // No way to ask: say so on the terminal and take the safe answer.
        std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
        return buttons == MsgButtons::Ok      ? MsgResult::Ok
               : buttons == MsgButtons::YesNo ? MsgResult::No
                                              : MsgResult::Cancel;
    }
    switch (id) {
    case 1:
        return MsgResult::Yes;
    case 2:
        return MsgResult::No;
    case 3:
        return MsgResult::Cancel;
    default:
        return buttons == MsgButtons::Ok      ? MsgResult::Ok
               : buttons == MsgButtons::YesNo ? MsgResult::No
                                              : MsgResult::Cancel;
    }
}

bool SdlPlatform::openUrl(const std::string& url) {
    // Only web pages go to the browser; a file or other scheme never does.
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!web) return false;
    // Spaces, control characters and DEL are refused anywhere in the address, so a space must come
    // as %20. The unsigned type matters: as signed char, bytes from 0x80 up would be negative and
    // fail the test.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7F) return false;
    return SDL_OpenURL(url.c_str()) == 0;
}

// Common path of all the choosers. An empty vector stands for a cancelled dialog and equally for
// GTK being unavailable; callers cannot tell the two apart. When save is set, many is ignored.
std::vector<std::string> SdlPlatform::chooseFiles(bool save, bool many, const std::string& title,
                                                  const std::vector<FileFilter>& filters,
                                                  const std::string& suggestedName) {
#ifdef ZELVOR_HAVE_GTK
    static const bool ready = gtk_init_check(nullptr, nullptr);
    if (!ready) return {};
    GtkFileChooserNative* dlg = gtk_file_chooser_native_new(
        title.c_str(), nullptr, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
        save ? "保存" : "開く", "キャンセル");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dlg);
    for (const FileFilter& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        gtk_file_filter_add_pattern(filter, f.pattern.c_str());
        // The chooser takes over the new filter's floating reference, so the filter is not
        // released here.
        gtk_file_chooser_add_filter(chooser, filter);
    }
    if (save) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        // GTK accepts a proposed name in save mode only, which is why this sits inside the save
        // branch.
        if (!suggestedName.empty()) gtk_file_chooser_set_current_name(chooser, suggestedName.c_str());
    } else if (many) {
        gtk_file_chooser_set_select_multiple(chooser, TRUE);
    }
    std::vector<std::string> result;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
        // A portal hands back a URI; the local path is what the game opens.
        GSList* names = gtk_file_chooser_get_filenames(chooser);
        // The caller owns both the list and the strings in it: each name is copied and freed, then
        // the list itself goes.
        for (GSList* n = names; n; n = n->next) {
            result.emplace_back(static_cast<const char*>(n->data));
            g_free(n->data);
        }
        g_slist_free(names);
    }
    // A native chooser is a plain GObject and not a widget, so it is released by unref and not by
    // gtk_widget_destroy.
    g_object_unref(dlg);
    while (gtk_events_pending())
        gtk_main_iteration();
    return result;
#else
    (void)save;
    (void)many;
    (void)title;
    (void)filters;
    (void)suggestedName;
    return {};
#endif
}

// Asks for a single file, so the list holds at most one name, and an empty list becomes nullopt.
std::optional<std::string> SdlPlatform::chooseFile(bool save, const std::string& title,
                                                   const std::vector<FileFilter>& filters,
                                                   const std::string& suggestedName) {
    std::vector<std::string> one = chooseFiles(save, false, title, filters, suggestedName);
    if (one.empty()) return std::nullopt;
    return one.front();
}

std::vector<std::string> SdlPlatform::chooseOpenFiles(const std::string& title,
                                                      const std::vector<FileFilter>& filters) {
    return chooseFiles(false, true, title, filters, "");
}

std::optional<std::string> SdlPlatform::chooseOpenFile(const std::string& title,
                                                       const std::vector<FileFilter>& filters) {
    return chooseFile(false, title, filters, "");
}

std::optional<std::string> SdlPlatform::chooseSaveFile(const std::string& title,
                                                       const std::vector<FileFilter>& filters,
                                                       const std::string& suggestedName) {
    return chooseFile(true, title, filters, suggestedName);
}

// --- text entry ---------------------------------------------------------------

void SdlPlatform::beginTextEntry(const std::string& initial) {
    // Both fields together make entryOpen() true. m_entry holds the outcome, while m_entryActive
    // records that SDL's text input still has to be stopped.
    m_entry = EntryState::Open;
    m_entryActive = true;
    m_entryText.clear();
    m_composition.clear();
    // The initial text passes the same filter and length limit as typed text, so m_entryText keeps
    // its rules from the start.
    entryAppend(initial);
    // Set even when the initial text is empty, so that the empty field gets drawn.
    m_entryChanged = true;
    if (m_window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        // Tells the input method where the text stands, so its candidate list can open nearby: the
        // top tenth of the window, such as 72 of 720 rows.
        SDL_Rect r{0, 0, w, h / 10};
        SDL_SetTextInputRect(&r);
    }
    SDL_StartTextInput();
}

// Meant to be called repeatedly. The first call after the entry closes stops SDL's text input, and
// later calls return the same outcome until the next beginTextEntry. The caller's text is written
// on Accepted only; after Cancelled it keeps its old value.
Platform::EntryState SdlPlatform::pollTextEntry(std::string& text) {
    if (m_entry != EntryState::Open && m_entryActive) {
        m_entryActive = false;
        SDL_StopTextInput();
    }
    if (m_entry == EntryState::Accepted) text = m_entryText;
    return m_entry;
}

void SdlPlatform::entryAppend(const std::string& utf8) {
    // The limit counts cp932 bytes while m_entryText is UTF-8, so the length is measured on the
    // converted string.
    int32_t used = J_String::fromUtf8(m_entryText).byteLength();
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Takes the length of the sequence from its lead byte: 0xE3, which starts "あ", shifted
        // right by 4 gives 0xE, so 3 bytes. A stray continuation byte counts as 1, so the loop
        // always moves on.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off at the end of the input must not reach past it.
        n = std::min(n, utf8.size() - i);
        const std::string ch = utf8.substr(i, n);
        i += n;
        // Control characters such as tab and newline have no place in a one-line entry.
        if (static_cast<unsigned char>(ch[0]) < 0x20) continue;
        const J_String cp = J_String::fromUtf8(ch);
        // A character cp932 has no code for would turn into '?'.
        if (cp.byteLength() == 0 || (cp.equals(J_String("?")) && ch != "?")) continue;
        // Stops at the first character that does not fit instead of trying the next. With 253
        // bytes used, a two-byte character makes 255 and ends the loop, even if a one-byte
        // character follows it; the result is thus not missing a character in the middle for lack
        // of room.
        if (used + cp.byteLength() > static_cast<int32_t>(kMaxEntryBytes)) break;
        used += cp.byteLength();
        m_entryText += ch;
        m_entryChanged = true;
    }
}

bool SdlPlatform::entryEvent(const SDL_Event& e) {
    if (!entryOpen()) return false;
    switch (e.type) {
    case SDL_KEYDOWN:
        switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            // While a composition is open, Return, Escape and Backspace belong to the input
            // method, so the entry leaves them alone.
            if (m_composition.empty()) m_entry = EntryState::Accepted;
            break;
        case SDL_SCANCODE_ESCAPE:
            if (m_composition.empty()) m_entry = EntryState::Cancelled;
            break;
        case SDL_SCANCODE_BACKSPACE:
            if (m_composition.empty() && !m_entryText.empty()) {
                size_t k = m_entryText.size() - 1;
                // Steps back over continuation bytes (10xxxxxx) to remove a whole character: for
                // "aあ", bytes 61 E3 81 82, k goes from 3 to 1 and "a" remains.
                while (k > 0 && (static_cast<unsigned char>(m_entryText[k]) & 0xC0) == 0x80)
                    --k;
                m_entryText.erase(k);
                m_entryChanged = true;
            }
            break;
        default:
            break;
        }
        // Keys are claimed even when they do nothing here; otherwise typing would also steer the
        // game.
        return true;
    case SDL_KEYUP:
        return true;
    case SDL_TEXTINPUT:
        // Finished text arrives here, also from the input method, so the composition it replaces
        // is dropped.
        entryAppend(e.text.text);
        m_composition.clear();
        m_entryChanged = true;
        return true;
    case SDL_TEXTEDITING:
        // SDL sends the whole current composition, so it replaces the old one; an empty string
        // ends it.
        m_composition = e.edit.text;
        m_entryChanged = true;
        return true;
    default:
        return false;
    }
}

// --- credentials --------------------------------------------------------------

#ifdef ZELVOR_HAVE_SECRET
namespace {
const SecretSchema* schema() {
    static const SecretSchema* s = [] {
        // Static, because the pointer is handed out for the life of the process. The zeroed rest
        // of the attributes array marks the end of the list.
        static SecretSchema v{};
        v.name = "org.zelvor.OnlineService";
        // Without flags libsecret matches the schema name as well as the account, so items of
        // other programs with an equal account attribute are not found.
        v.flags = SECRET_SCHEMA_NONE;
        v.attributes[0] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return &v;
    }();
    return s;
}
} // namespace
#endif

// Stores under the account name, replacing an item already kept for that account. The call waits
// for the secret service, and the last nullptr ends the attribute list.
bool SdlPlatform::storeSecret(const std::string& account, const std::string& secret) {
#ifdef ZELVOR_HAVE_SECRET
    GError* err = nullptr;
    const gboolean ok =
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "ZELVOR online service",
                                   secret.c_str(), nullptr, &err, "account", account.c_str(), nullptr);
    // The reason is dropped; callers learn only whether it worked.
    if (err) g_error_free(err);
    return ok;
#else
    (void)account;
    (void)secret;
    return false;
#endif
}

std::optional<std::string> SdlPlatform::lookupSecret(const std::string& account) {
#ifdef ZELVOR_HAVE_SECRET
    GError* err = nullptr;
    gchar* pw = secret_password_lookup_sync(schema(), nullptr, &err, "account", account.c_str(), nullptr);
    if (err) g_error_free(err);
    // Null means either no entry for the account or a failed lookup; both come back as nullopt.
    if (!pw) return std::nullopt;
    // Copied first, because libsecret's buffer has to be given back with its own free function.
    std::string out(pw);
    secret_password_free(pw);
    return out;
#else
    (void)account;
    return std::nullopt;
#endif
}

// False also when there was nothing to remove, so it does not by itself mean an error.
bool SdlPlatform::clearSecret(const std::string& account) {
#ifdef ZELVOR_HAVE_SECRET
    GError* err = nullptr;
    const gboolean ok =
        secret_password_clear_sync(schema(), nullptr, &err, "account", account.c_str(), nullptr);
    if (err) g_error_free(err);
    return ok;
#else
    (void)account;
    return false;
#endif
}

// --- HTTP ---------------------------------------------------------------------

Platform::HttpReply SdlPlatform::httpPost(const std::string& url, const std::vector<uint8_t>& body,
                                          const std::string& contentType, size_t maxReplyBytes) {
    // m_http is passed at each call, so changes made through httpOptions() count from the next
    // post.
    return curlHttpPost(url, body, contentType, maxReplyBytes, m_http);
}
