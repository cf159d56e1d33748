/*
 * Collects notes in a per-thread list; take moves it out and leaves an empty one, so each note is
 * handed over once.
 */
#include "engine/PictureNotes.h"

#include <utility>

namespace engine {

namespace {
thread_local std::vector<std::string> tlsNotes;
}

void PictureNotes::add(std::string note) { tlsNotes.push_back(std::move(note)); }

std::vector<std::string> PictureNotes::take() { return std::exchange(tlsNotes, {}); }

} // namespace engine
