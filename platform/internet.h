// The system's internet library behind one table of functions: WinINet on Windows, libcurl
// on POSIX. The web client calls it step by step so that it can show progress between steps.
#pragma once

#include <cstddef>
#include <string>

namespace platform::internet {

// Opaque handles; each step returns null on failure.
struct Session;
struct Connection;
struct Request;

// How the session reaches the server.
enum class Access {
  System,      // the system's configured proxy settings
  Direct,      // no proxy
  NamedProxy,  // SessionOptions::proxy, with SessionOptions::bypass
};

struct SessionOptions {
  std::string agent;   // the User-Agent text
  Access access = Access::System;
  std::string proxy;   // NamedProxy only
  std::string bypass;  // NamedProxy only; empty = none
};

struct RequestOptions {
  std::string method = "POST";
  std::string path;        // "/cgi-bin/x.cgi"
  std::string referrer;    // the base URL, sent as the referring URL
  bool secure = false;     // TLS with the library's default certificate checks
  // Always reload from the server and never keep the reply in a cache; "Accept: */*".
};

// One set of functions, so that tests can put a fake in its place (a server that fails a
// step, answers slowly or answers garbage). Every function may be called on any thread, but
// one handle is used by one thread at a time, except closeRequest, which may be called while
// send is pending on another thread: the pending send then fails, and the handle is released
// once that send has returned; the caller must not use or close the handle again. A caller
// that closes from another thread must know that send has been entered (or has returned):
// a request closed before send is called is released at once.
//
// Certificates are checked by the system's own rules. On POSIX the environment variable
// TALVO_CA_FILE may name a PEM file of further trusted authorities (a private authority, or a
// test's); the system's proxy settings there are libcurl's proxy variables (http_proxy,
// https_proxy, no_proxy). A NamedProxy bypass list is read as on Windows: entries separated
// by ";", "," or blanks, "*" wildcards, "<local>" for host names without a dot.
struct Api {
  Session* (*openSession)(const SessionOptions& options);
  Connection* (*connect)(Session* session, const std::string& host, int port);
  Request* (*openRequest)(Connection* connection, const RequestOptions& options);
  // Sends headers ("Name: value\r\n" lines) and body; true when the server's answer began.
  bool (*send)(Request* request, const std::string& headers, const std::string& body);
  // Reads up to capacity bytes of the reply body; returns the count, 0 at the end or on error.
  std::size_t (*read)(Request* request, char* buffer, std::size_t capacity);
  void (*closeRequest)(Request* request);
  void (*closeConnection)(Connection* connection);
  void (*closeSession)(Session* session);
};

// Loads the system's internet library ("wininet.dll" by name on Windows, binding every
// function the web client needs; libcurl on POSIX). Returns null when the library or one of
// its functions is missing: the web client then stays off. The table lives until
// unloadInternetLibrary.
const Api* loadInternetLibrary();

// Releases what loadInternetLibrary loaded; null is ignored.
void unloadInternetLibrary(const Api* api);

}  // namespace platform::internet
