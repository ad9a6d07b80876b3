#pragma once
// Binds a Transfer to a curl easy handle: options, the response callbacks and
// the final result. Network thread only.
#include <curl/curl.h>

#include "engine/net/transfer.h"

namespace engine::net {

// A configured easy handle for the transfer, or null with the transfer finished as failed.
CURL* CreateEasyHandle(Transfer& transfer, CURLSH* share);

// Releases the handle and what it used; the transfer is untouched by curl afterwards.
void DestroyEasyHandle(Transfer& transfer, CURL* easy);

// Publishes the outcome of a transfer curl has ended with `result`.
void FinishTransfer(Transfer& transfer, CURLcode result);

// curl's header and body callbacks (`user` is the Transfer): one header line
// at a time, status lines and the empty line that ends the headers included.
// Exposed so answers can be fed to them without a network.
size_t OnHeader(char* data, size_t size, size_t count, void* user);
size_t OnWrite(char* data, size_t size, size_t count, void* user);

// Publishes an outcome decided without curl (cancelled before it started, shutdown).
void FinishTransfer(Transfer& transfer, HttpError error, const std::string& text);

}  // namespace engine::net
