#pragma once

// Network time in the browser, which has no UDP for SNTP: the free-ticket
// timer's requests ask the page's own server (GET /time, economy/HttpTime.h)
// and its answer is judged as an SNTP reply would be.
namespace WebTime {

// Makes NetworkTime ask the page's server from now on.
void install();

} // namespace WebTime
