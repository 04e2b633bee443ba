/*
 * Registers --ca and --connect-timeout on a command, then lays the values given on the command
 * line over the network settings read from korvo.ini.
 */
#include "cli/network_options.h"

#include "link/link_settings.h"

namespace korvo::cli {

void addNetworkOptions(CLI::App* cmd, NetworkCliOptions& options) {
  cmd->add_option("--ca", options.ca,
                  "certificates that may sign a TLS network port's certificate (default: CAFile of korvo.ini, else "
                  "the system's trust store)")
      ->check(CLI::ExistingPath);
  cmd->add_option("--connect-timeout", options.connectTimeoutMs,
                  "longest wait in ms for a network port to connect (default: ConnectTimeout of korvo.ini, else 5000)")
      ->check(CLI::Range(1, 600000));
}

NetworkPortOptions networkPortOptions(const NetworkCliOptions& options, const std::filesystem::path& settingsFile) {
  NetworkPortOptions out = LoadNetworkOptions(settingsFile);
  // A --ca path that was given is made absolute against the current folder; an empty one keeps the
  // CA file from korvo.ini.
  if (!options.ca.empty()) out.caFile = std::filesystem::absolute(options.ca).string();
  // The -1 default keeps the timeout from korvo.ini, because the option's range check admits only
  // 1 and up.
  if (options.connectTimeoutMs > 0) out.connectTimeoutMs = options.connectTimeoutMs;
  return out;
}

}  // namespace korvo::cli
