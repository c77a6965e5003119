// Per-address limits: a request rate (token bucket) and a count of failed logins in a window.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace webd {

// Allows `burst` requests at once and `perSecond` on average from each address. Addresses
// idle long enough to have a full bucket are forgotten when the table grows past its bound.
class RequestRate {
 public:
  RequestRate(double perSecond, double burst, std::size_t maxAddresses = 100000)
      : perSecond_(perSecond), burst_(burst), maxAddresses_(maxAddresses) {}

  // True when a request from address at time now (seconds) is allowed; counts it.
  bool allow(const std::string& address, double now);

 private:
  struct Bucket {
    double tokens;
    double last;
  };
  void prune(double now);
  double perSecond_, burst_;
  std::size_t maxAddresses_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

// Refuses logins from an address after `limit` failures within `window` seconds.
class LoginFailures {
 public:
  LoginFailures(int limit, double window, std::size_t maxAddresses = 100000)
      : limit_(limit), window_(window), maxAddresses_(maxAddresses) {}

  bool blocked(const std::string& address, double now);
  void failed(const std::string& address, double now);

 private:
  struct Count {
    int failures;
    double windowStart;
  };
  int limit_;
  double window_;
  std::size_t maxAddresses_;
  std::mutex mutex_;
  std::unordered_map<std::string, Count> counts_;
};

}  // namespace webd
