// The port menus list the serial adapters present by name, store the one chosen by its
// stable path, and follow adapters plugged in and out while the program runs. The
// adapters are a fake device tree whose nodes are pseudo-terminals.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>

#include "datfile/ini_file.h"
#include "gui/gui_support.h"
#include "platform/pty.h"
#include "program/upload.h"
#include "sim/simulator.h"
#include "support/fake_devices.h"
#include "support/ser2net_server.h"

namespace korvo::test {
namespace {



const FakeAdapter kFtdi{"ttyUSB0", "usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0", "FTDI", "FT232R USB UART",
                        "A10K3XYZ", "0403", "6001"};
const FakeAdapter kProlific{"ttyUSB1", "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0",
                            "Prolific Technology Inc.", "USB-Serial Controller", "", "067b", "2303"};

class SerialDevicesMenuTest : public MainWindowTest {
 protected:
  // Opens Configure Korvo > the submenu with the mouse, as a user does, and leaves it open.
  QMenu* openSubmenu(const char* name) {
    QMenu* config = find<QMenu>("mnuFileConfig");
    QMenuBar* bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(config->menuAction()).center());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(config));
    QMenu* sub = find<QMenu>(name);
    QTest::mouseMove(config, config->actionGeometry(sub->menuAction()).center());
    QTest::mouseClick(config, Qt::LeftButton, {}, config->actionGeometry(sub->menuAction()).center());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sub));
    return sub;
  }
  void click(QMenu* menu, QAction* item) {
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  }
  QStringList texts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << a->text();
    return out;
  }
  std::string stored(const char* section, const char* key) {
    return IniDocument::load(home / "korvo.ini").ReadSetting(section, key);
  }
};

TEST_F(SerialDevicesMenuTest, AdaptersAreListedByNameChosenByStablePathAndFollowedWhileTheProgramRuns) {
  test::FakeDeviceTree tree;
  PseudoTerminal a, b;
  tree.plug(kFtdi, a.slavePath());
  tree.plug(kProlific, b.slavePath());
  start();

  QMenu* serial = openSubmenu("mnuConfigSerialPort");
  const QString ftdi = QString::fromStdString("FTDI FT232R USB UART, serial A10K3XYZ: " + tree.byIdPath(kFtdi.byId) +
                                              " (ttyUSB0)");
  const QString prolific = QString::fromStdString("Prolific Technology Inc. USB-Serial Controller: " +
                                                  tree.byIdPath(kProlific.byId) + " (ttyUSB1)");
  EXPECT_TRUE(texts(serial).contains(ftdi)) << texts(serial).join('\n').toStdString();
  EXPECT_TRUE(texts(serial).contains(prolific));

  // Chosen: stored by its stable path under a free number, which is now the cable's port.
  click(serial, find<QAction>("mnuSerialDevice_ttyUSB0"));
  EXPECT_TRUE(script->boxes.empty()) << "the adapter opened";
  EXPECT_EQ(stored("Ports", "Com1"), tree.byIdPath(kFtdi.byId));
  EXPECT_EQ(stored("Main", "ComPort"), "1");
  EXPECT_EQ(window->link().settings().ComPort, 1);
  EXPECT_EQ(find<QAction>("mnuCom_1")->text(), "Com1 (FTDI FT232R USB UART, serial A10K3XYZ on ttyUSB0)");
  EXPECT_TRUE(find<QAction>("mnuCom_1")->isChecked());
  EXPECT_TRUE(find<QAction>("mnuSerialDevice_ttyUSB0")->isChecked());
  EXPECT_FALSE(find<QAction>("mnuSerialDevice_ttyUSB1")->isChecked());

  // Replugged, it comes back as ttyUSB2: still the chosen port, found without a word.
  tree.unplug(kFtdi);
  FakeAdapter replugged = kFtdi;
  replugged.kernelName = "ttyUSB2";
  tree.plug(replugged, a.slavePath());
  QTRY_VERIFY_WITH_TIMEOUT(find<QAction>("mnuCom_1")->text().endsWith("on ttyUSB2)"), 30000);
  ASSERT_NE(find<QAction>("mnuSerialDevice_ttyUSB2"), nullptr);
  EXPECT_TRUE(find<QAction>("mnuSerialDevice_ttyUSB2")->isChecked());
  serial = openSubmenu("mnuConfigSerialPort");
  click(serial, find<QAction>("mnuCom_1"));
  EXPECT_TRUE(script->boxes.empty()) << script->titles();
  EXPECT_EQ(window->link().deviceFor(1), tree.byIdPath(kFtdi.byId));

  // Unplugged while the program runs: it leaves both menus.
  tree.unplug(kProlific);
  QTRY_VERIFY_WITH_TIMEOUT(!texts(serial).contains(prolific), 30000);
  QMenu* dtmf = find<QMenu>("mnuConfigDTMF");
  for (const QString& t : texts(dtmf)) EXPECT_FALSE(t.contains("Prolific")) << t.toStdString();

  // The other adapter keys the transmitter: stored under its own number.
  tree.plug(kProlific, b.slavePath());
  dtmf = openSubmenu("mnuConfigDTMF");
  QTRY_VERIFY_WITH_TIMEOUT(find<QAction>("mnuPttDevice_ttyUSB1") != nullptr, 30000);
  click(dtmf, find<QAction>("mnuPttDevice_ttyUSB1"));
  EXPECT_EQ(stored("Ports", "Com2"), tree.byIdPath(kProlific.byId));
  EXPECT_EQ(window->link().settings().DTMFComPort, 2);
  EXPECT_EQ(window->link().settings().ComPort, 0);
  EXPECT_TRUE(find<QAction>("mnuDTMFCom_2")->isChecked());

  // With nothing plugged, the list says so.
  tree.unplug(replugged);
  tree.unplug(kProlific);
  QTRY_VERIFY_WITH_TIMEOUT(texts(find<QMenu>("mnuConfigSerialPort")).contains("No serial device found"), 30000);
}

// "Network Port..." chosen with the mouse, host and port typed: the port is stored under a
// number like a device, shown by host and port, and "Update Changes Only" reaches the
// controller behind a real ser2net.
TEST_F(SerialDevicesMenuTest, ANetworkPortChosenByClicksCarriesTheUpload) {
  ControllerSimulator sim;
  SimulatorServer server(sim);
  Ser2netServer ser2net(dir.path(), server.devicePath());
  ASSERT_TRUE(ser2net.running()) << ser2net.log();
  start();
  openFile(writeDefaults("site.dat"));
  ASSERT_TRUE(window->cfg().ConfigurationLoaded);

  script->windows.push_back([&](QDialog* d) {
    ASSERT_EQ(d->objectName(), "NetworkPortDialog");
    auto* host = d->findChild<QLineEdit*>("Host");
    auto* port = d->findChild<QSpinBox*>("Port");
    auto* kind = d->findChild<QComboBox*>("Kind");
    auto* tls = d->findChild<QCheckBox*>("Tls");
    ASSERT_TRUE(host && port && kind && tls);
    QTest::mouseClick(host, Qt::LeftButton);
    QTest::keyClicks(host, "127.0.0.1");
    port->setFocus(Qt::TabFocusReason);
    port->selectAll();
    QTest::keyClicks(port, QString::number(ser2net.port()));
    EXPECT_EQ(kind->currentIndex(), 0) << "RFC 2217 first";
    EXPECT_FALSE(tls->isChecked());
    QTest::mouseClick(d->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  QMenu* serial = openSubmenu("mnuConfigSerialPort");
  click(serial, find<QAction>("mnuSerialNetworkPort"));
  ASSERT_TRUE(script->windows.empty()) << "the dialog never showed";

  const std::string url = "rfc2217://127.0.0.1:" + std::to_string(ser2net.port());
  EXPECT_EQ(stored("Ports", "Com1"), url) << "the first number without an adapter present";
  EXPECT_EQ(window->link().settings().ComPort, 1);
  EXPECT_TRUE(find<QAction>("mnuCom_1")->isChecked());
  EXPECT_EQ(find<QAction>("mnuCom_1")->text().toStdString(),
            "Com1 (127.0.0.1:" + std::to_string(ser2net.port()) + ", RFC 2217)");
  EXPECT_TRUE(script->boxes.empty()) << script->titles();  // the port was tried and found

  window->cfg().HangTime[2] = "15";
  window->cfg().HangTimePending[2] = true;
  script->windows.push_back([](QDialog* d) {
    auto* update = d->findChild<QPushButton*>("Update");
    ASSERT_NE(update, nullptr);
    QTest::mouseClick(update, Qt::LeftButton);
    QTest::mouseClick(d->findChild<QPushButton*>("Close"), Qt::LeftButton);
  });
  activate();
  trigger("mnuQuellUpload");
  EXPECT_EQ(sim.lines(), std::vector<std::string>{"2*100015"}) << script->titles();
  EXPECT_FALSE(window->cfg().HangTimePending[2]);
  EXPECT_FALSE(window->link().port().isOpen());
}

}  // namespace
}  // namespace korvo::test
