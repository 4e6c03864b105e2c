#pragma once

namespace tavrex {

// The program keeps its secrets (the proxy password) in the system keychain.
void wireSecrets();

} // namespace tavrex
