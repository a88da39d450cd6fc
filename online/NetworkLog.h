#pragma once

#include <string>

// The proxy link's failure log, "networklog.log" in the user's state folder. Each record is
// the local time as asctime writes it (with its own line end), ": [", this process's id,
// "] ", the message and a line end. Messages never hold addresses, bodies or credentials.
void WriteNetworkLog(const char* message);

// Where the records go; empty when the user has no state folder.
std::string NetworkLogPath();
