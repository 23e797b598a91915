#pragma once

#include <QString>

class ComPortMap;

// One entry of the port window's list: what the user sees for a COM number before choosing it.
struct PortChoice {
    QString text;         // "COM" and the number, with the device it is linked to when there is one
    bool present = false; // a device is there to be opened
    QString reason;       // why an absent port cannot be used; empty when present
};

PortChoice DescribePort(const ComPortMap& ports, int comNumber);
