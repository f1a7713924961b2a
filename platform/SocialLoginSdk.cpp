/*
 * Keeps the pointer to the SDK in use, without owning it, and writes app link results as JSON.
 */
#include "platform/SocialLoginSdk.h"

#include <nlohmann/json.hpp>

namespace {
SocialLoginSdk* s_current = nullptr;
} // namespace

SocialLoginSdk* SocialLoginSdk::instance() {
    return s_current;
}

void SocialLoginSdk::setCurrent(SocialLoginSdk* sdk) {
    s_current = sdk;
}

std::string toJson(const SocialLoginSdk::AppLinkResult& result) {
    const nlohmann::ordered_json json = {
        {"url", result.url}, {"targetUrl", result.targetUrl}, {"ref", result.ref}, {"error", result.error}};
    // Invalid UTF-8 is replaced, since dump would otherwise throw.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
