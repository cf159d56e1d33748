#pragma once
// The string loader: every user-visible text, settings value name and the
// settings root are fetched by number through LoadLocalizedString.

#include "settings/StringId.h"

#include <string>

namespace settings {

/// The text with that number: from the language pack named by the "lang"
/// value when the pack loads and has the number, else from the built-in
/// table; empty for a number neither has. The pack is read again only when
/// its file changes. Safe to call from any thread.
std::string LoadLocalizedString(int id);

/// The language pack file named by the "lang" value (at most 259
/// characters) of the per-user key "Software\Norvane\Language"; a relative
/// name is taken from the settings folder. Empty when not set.
std::string languagePackPath();

} // namespace settings
