#pragma once

namespace qv {

// A key as the shelf reads it: the code of the original keyboard layout (36 Return, 49 Space,
// 76 keypad Enter, 53 Escape, 123 Left, 124 Right) and the modifiers, Option as Alt and Command
// as Ctrl.
struct ShelfKey {
    int code = -1;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    friend bool operator==(const ShelfKey&, const ShelfKey&) = default;
};

}  // namespace qv
