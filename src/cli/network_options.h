#pragma once
// --ca and --connect-timeout: how this run reaches a network port, over what korvo.ini's
// section Network says.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>

#include "platform/network_serial.h"

namespace korvo::cli {

struct NetworkCliOptions {
  std::string ca;
  int connectTimeoutMs = -1;  // -1: korvo.ini's, else the default
};

void addNetworkOptions(CLI::App* cmd, NetworkCliOptions& options);
NetworkPortOptions networkPortOptions(const NetworkCliOptions& options, const std::filesystem::path& settingsFile);

}  // namespace korvo::cli
