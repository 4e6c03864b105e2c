#pragma once

namespace tavrex {

// Connects the offers integration to the start-up and shut-down hooks.
void wireOffers();

} // namespace tavrex
