#pragma once

// libsodium's calls (the log-in's password hashes) through the library loaded at the first
// password hashed or checked: a start that logs in without a password (the first start's
// automatic log-in) does not load it. See LazyLibrary.h.

#include "LazyLibrary.h"

#include <sodium.h>

#include <stdexcept>

namespace lazysodium {

inline constexpr lazylib::Library kLibrary{"libsodium.so.23", "libsodium23", "check or store passwords"};

struct Api
{
    decltype(&::sodium_init) sodium_init = nullptr;
    decltype(&::sodium_memcmp) sodium_memcmp = nullptr;
    decltype(&::crypto_pwhash_str) crypto_pwhash_str = nullptr;
    decltype(&::crypto_pwhash_str_verify) crypto_pwhash_str_verify = nullptr;
    decltype(&::crypto_pwhash_str_needs_rehash) crypto_pwhash_str_needs_rehash = nullptr;
};

// The entry points of that library, started (sodium_init); throws std::runtime_error with a
// text for the user when it cannot be loaded or started.
inline Api load(const lazylib::Library &library)
{
    Api a = lazylib::load<Api>(library, [](Api &fns, auto resolve) {
        resolve(fns.sodium_init, "sodium_init");
        resolve(fns.sodium_memcmp, "sodium_memcmp");
        resolve(fns.crypto_pwhash_str, "crypto_pwhash_str");
        resolve(fns.crypto_pwhash_str_verify, "crypto_pwhash_str_verify");
        resolve(fns.crypto_pwhash_str_needs_rehash, "crypto_pwhash_str_needs_rehash");
    });
    if (a.sodium_init() < 0)
        throw std::runtime_error("The password library (libsodium) could not start.");
    return a;
}

// Loaded once; a failed load is tried again by the next call.
inline const Api &api()
{
    static const Api loaded = load(kLibrary);
    return loaded;
}

} // namespace lazysodium
