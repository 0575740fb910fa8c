#pragma once

#include <optional>

// Whether the window system blends a top level's transparent pixels with what lies behind it.
// An X server does so only while a compositing manager runs; without one (openbox alone, a
// bare X server) a translucent window shows its transparent pixels black. Windows that would
// be rounded or shadowed (dialogs, drop-downs) ask before they are first shown, and are drawn
// opaque when the answer is no.
namespace WindowBlending {

bool translucentWindowsBlend();

// Tests only: answer this instead of asking the window system; nullopt asks it again.
void setAnswerForTests(std::optional<bool> blends);

}  // namespace WindowBlending
