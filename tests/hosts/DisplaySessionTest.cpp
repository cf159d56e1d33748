/*
 * Checks how a platform name and a few environment variables become a session kind, and whether
 * that kind lets the menu pop up at the pointer. Each row of the table feeds detect() through a
 * lookup over its own map instead of the test run's environment. The kind that comes back, not the
 * expected one, then goes to popupAtPointer().
 */
#include "hosts/quorvix/DisplaySession.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

using hosts::DisplaySession;
using Kind = DisplaySession::Kind;

namespace {

struct SessionCase {
    const char* label;
    const char* platform;
    std::map<std::string, std::string> environment;
    Kind kind;
    bool popupAtPointer;
};

class DisplaySessionCases : public ::testing::TestWithParam<SessionCase> {};

TEST_P(DisplaySessionCases, KindAndMenu) {
    const SessionCase& c = GetParam();
    // A variable missing from the map reads as null, one stored as "" as an empty string. The
    // returned pointer refers to the case's own map, so it stays valid throughout detect().
    const auto lookup = [&c](const char* name) -> const char* {
        const auto found = c.environment.find(name);
        return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    const Kind kind = DisplaySession::detect(c.platform, lookup);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(DisplaySession::popupAtPointer(kind), c.popupAtPointer);
}

// With xcb, either a non-empty WAYLAND_DISPLAY or a session type of "wayland" makes the kind
// XWayland. "wayland-egl" is enough without any variable, and "offscreen" stays Other although
// WAYLAND_DISPLAY is set.
INSTANTIATE_TEST_SUITE_P(
    Sessions, DisplaySessionCases,
    ::testing::Values(
        SessionCase{"X11", "xcb", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, Kind::X11, true},
        SessionCase{"XWaylandBySocket",
                    "xcb",
                    {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}},
                    Kind::XWayland,
                    false},
        SessionCase{"XWaylandBySessionType",
                    "xcb",
                    {{"DISPLAY", ":1"}, {"XDG_SESSION_TYPE", "wayland"}},
                    Kind::XWayland,
                    false},
        SessionCase{"EmptySocketIsNoCompositor",
                    "xcb",
                    {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", ""}},
                    Kind::X11,
                    true},
        SessionCase{"Wayland", "wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, Kind::Wayland, false},
        SessionCase{"WaylandWithEgl", "wayland-egl", {}, Kind::Wayland, false},
        SessionCase{"Offscreen", "offscreen", {{"WAYLAND_DISPLAY", "wayland-0"}}, Kind::Other, true}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.label); });

} // namespace
