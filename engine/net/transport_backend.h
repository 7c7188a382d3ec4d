#pragma once
// What each build's transport defines (native_transport.cpp or web_transport.cpp): a connection
// to an address Connect has already checked.
#include "engine/net/transport.h"

namespace engine::net {
std::unique_ptr<Transport> OpenWebSocket(const WebSocketUrl& url, std::string_view text);
}  // namespace engine::net
