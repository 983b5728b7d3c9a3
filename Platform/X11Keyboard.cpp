/*
 * Asks the X server about the keyboard: which modifier bits the Alt, Super and Num Lock keys set,
 * which keys are down, and how held keys repeat. Each query waits for its reply and falls back to
 * a default or an empty result when there is none. The modifier masks are meant to be fed into
 * stateFor, which turns Qt modifiers into the state X uses. The repeat queries first go through a
 * shared check that announces XKB once and remembers the answer.
 */
#include "X11Keyboard.h"

#include "X11Connection.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// The XKB header names a member "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstring>
#include <memory>

namespace X11Keyboard {

namespace {

constexpr uint32_t keysymAltL = 0xffe9, keysymAltR = 0xffea, keysymMetaL = 0xffe7;
constexpr uint32_t keysymSuperL = 0xffeb, keysymSuperR = 0xffec, keysymNumLock = 0xff7f;

struct KeySymbolsDeleter {
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};

} // namespace

ModifierMasks modifierMasks()
{
    // These stand when the server cannot be asked. Alt and Super also keep them when no key for
    // them is found.
    ModifierMasks masks { XCB_MOD_MASK_1, XCB_MOD_MASK_4, XCB_MOD_MASK_2 };
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return masks;
    const X11Connection::Reply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    const std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> symbols(xcb_key_symbols_alloc(c));
    if (!mapping || !symbols)
        return masks;

    // The reply is a flat table of eight rows, one per modifier, each with perModifier keycodes.
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    bool foundAlt = false, foundSuper = false, foundNumLock = false;
    ModifierMasks found;
    // Rows 3 to 7 are Mod1 to Mod5; Shift, Lock and Control have fixed rows of their own.
    for (int row = 3; row < 8; ++row) {
        // The row number is the bit number. With 4 keycodes per modifier, row 6, slot 1 is entry
        // 25, and its mask is 1 << 6 = 64, which is Mod4.
        const auto mask = static_cast<uint16_t>(1u << row);
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = keycodes[row * perModifier + i];
            // Zero fills the unused slots of a row.
            if (keycode == 0)
                continue;
            // A key may carry the wanted symbol only on a shifted level or in the second group, so
            // four columns are searched.
            for (int column = 0; column < 4; ++column) {
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols.get(), keycode, column);
                // The first match wins: with Alt on Mod1 and Meta on Mod4, Alt stays Mod1.
                if (!foundAlt && (sym == keysymAltL || sym == keysymAltR || sym == keysymMetaL)) {
                    found.alt = mask;
                    foundAlt = true;
                }
                if (!foundSuper && (sym == keysymSuperL || sym == keysymSuperR)) {
                    found.super = mask;
                    foundSuper = true;
                }
                if (!foundNumLock && sym == keysymNumLock) {
                    found.numLock = mask;
                    foundNumLock = true;
                }
            }
        }
    }
    if (foundAlt)
        masks.alt = found.alt;
    if (foundSuper)
        masks.super = found.super;
    // Without a Num Lock key nothing sets that state, and there is no variant to grab.
    masks.numLock = foundNumLock ? found.numLock : 0;
    return masks;
}

// Control and Alt with the usual masks give 4 | 8 = 12. Lock keys are never included, and other Qt
// modifiers are ignored, so callers must handle the lock states themselves.
uint16_t stateFor(Qt::KeyboardModifiers modifiers, const ModifierMasks& masks)
{
    uint16_t state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        state |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        state |= masks.alt;
    if (modifiers & Qt::MetaModifier)
        state |= masks.super;
    return state;
}

// Keycode k is bit k % 8 of byte k / 8: keycode 38 is bit 6 of byte 4.
std::optional<std::array<uint8_t, 32>> keysDown()
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return std::nullopt;
    const X11Connection::Reply<xcb_query_keymap_reply_t> reply(
        xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    if (!reply)
        return std::nullopt;
    std::array<uint8_t, 32> keymap {};
    // Copied out because the reply's memory is freed on return.
    std::memcpy(keymap.data(), reply->keys, keymap.size());
    return keymap;
}

namespace {

// The extension must be announced on the connection before its requests; once is enough.
bool xkbUsable(xcb_connection_t* c)
{
    // Checked ahead of the static, so a call without a connection does not fix the answer to false
    // for the rest of the process.
    if (!c || !X11Connection::hasExtension("XKEYBOARD"))
        return false;
    static const bool usable = [c] {
        const X11Connection::Reply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
            c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
        return use && use->supported;
    }();
    return usable;
}

} // namespace

std::optional<RepeatTiming> repeatTiming()
{
    xcb_connection_t* c = X11Connection::connection();
    if (!xkbUsable(c))
        return std::nullopt;
    const X11Connection::Reply<xcb_xkb_get_controls_reply_t> reply(
        xcb_xkb_get_controls_reply(c, xcb_xkb_get_controls(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    if (!reply)
        return std::nullopt;
    // Both values are in milliseconds.
    return RepeatTiming { reply->repeatDelay, reply->repeatInterval };
}

// False also covers a server without XKB or a failed request, so callers then expect
// release-and-press pairs.
bool detectableAutoRepeat()
{
    xcb_connection_t* c = X11Connection::connection();
    if (!xkbUsable(c))
        return false;
    // The zero change mask makes this a pure query: no flag is altered, and the reply carries the
    // current ones.
    const X11Connection::Reply<xcb_xkb_per_client_flags_reply_t> reply(xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 0, 0, 0), nullptr));
    return reply && (reply->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT);
}

} // namespace X11Keyboard
