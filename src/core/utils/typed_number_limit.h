#pragma once

// Every typed number's magnitude stays below this (NumberInput::kLimit), so sums over a
// form's lines fit any type they are kept in; the data layer holds writes to it as well.
inline constexpr double kTypedNumberLimit = 1e9;
