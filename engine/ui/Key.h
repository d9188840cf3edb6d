#pragma once

namespace zv {

/// A key of the keyboard by the engine's own names; the window maps its key codes to these, and
/// headless code names them directly.
enum class Key {
    None,
    Escape,
    Enter,  ///< either Enter key, the main one or the keypad's
    Space,
    Tab,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
};

/// The modifier keys held with a key, as bits.
namespace KeyMod {
constexpr unsigned None = 0;
constexpr unsigned Ctrl = 1;
constexpr unsigned Shift = 2;
constexpr unsigned Alt = 4;
}  // namespace KeyMod

/// A key with the modifiers held with it: what a binding names and what a key press sends.
struct KeyChord {
    Key key = Key::None;
    unsigned mods = KeyMod::None;
    constexpr bool operator==(const KeyChord&) const = default;
};

}  // namespace zv
