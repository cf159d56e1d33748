#pragma once
// Looks up the user's web browser in the ClassesRoot hive of the settings
// store, where a browser registers its command for web addresses.

#include <cstddef>
#include <string>

/// The command line registered for the default verb of "HTTP\shell" (the
/// key's default value names the verb); empty when either key or value is
/// missing or longer than kMaxBrowserCommand characters.
std::string FindBrowserCommandLine();
/// The command line of "HTTP\shell\open\command"; empty as above.
std::string FindBrowserFallbackCommandLine();

/// The program of the default verb's command line, or empty.
std::string FindBrowser();
/// The program of the "open" verb's command line, or empty.
std::string FindBrowserFallback();

/// The program part of a registered command line: the quoted text when it
/// starts with a double quote, otherwise its first word; blanks around it
/// dropped. The case is kept: file names are case-sensitive here.
std::string BrowserProgramOf(const std::string& commandLine);

/// Longest registered command line read, in characters.
inline constexpr std::size_t kMaxBrowserCommand = 2047;
