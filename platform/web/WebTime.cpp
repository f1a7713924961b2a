#include "platform/web/WebTime.h"

#include "economy/HttpTime.h"
#include "economy/NetworkTime.h"

#include <cstring>
#include <emscripten/fetch.h>
#include <string_view>

namespace {

// As long as an SNTP request may wait for its answer.
constexpr unsigned kTimeoutMillis = 5000;

void answered(emscripten_fetch_t* fetch) {
    auto* answer = static_cast<NetworkTime::UtcAnswer*>(fetch->userData);
    const std::string_view body(fetch->data ? fetch->data : "", fetch->data ? size_t(fetch->numBytes) : 0);
    // A request that never reached the server (offline) has status 0, which parseReply refuses.
    (*answer)(HttpTime::parseReply(fetch->status, body));
    delete answer;
    emscripten_fetch_close(fetch);
}

void ask(NetworkTime::UtcAnswer answer) {
    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, "GET");
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attributes.timeoutMSecs = kTimeoutMillis;
    attributes.userData = new NetworkTime::UtcAnswer(std::move(answer));
    attributes.onsuccess = answered;
    attributes.onerror = answered;
    // Relative to the page, so the app asks the server it came from.
    emscripten_fetch(&attributes, HttpTime::path + 1);
}

} // namespace

void WebTime::install() {
    NetworkTime::GetInstance().setUtcSource(ask);
}
