#include "platform/system_serial.h"

#include "platform/network_address.h"

namespace korvo {

SerialOpenResult SystemSerialPort::open(const std::string& device) {
  if (isOpen()) close();
  network_ = IsNetworkDevice(device);
  if (!network_) {
    net_.forgetLines();  // they were asked for this device, not for a later network opening
    return posix_.open(device);
  }
  net_.options = networkOptions ? networkOptions() : options;
  return net_.open(device);
}

void SystemSerialPort::setDtr(bool on) {
  if (isOpen()) {
    active().setDtr(on);
    return;
  }
  posix_.setDtr(on);
  net_.setDtr(on);
}

void SystemSerialPort::setRts(bool on) {
  if (isOpen()) {
    active().setRts(on);
    return;
  }
  posix_.setRts(on);
  net_.setRts(on);
}

}  // namespace korvo
