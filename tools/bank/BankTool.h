// The command line of vornalux-bank: compiles program texts into a bank or program file, turns
// such files back into text, and checks texts.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

// Exit statuses of the tool.
enum class ToolStatus : int { Success = 0, Failure = 1, Usage = 2 };

// Runs one command line (without the program name); failures are one line on `err`.
ToolStatus runBankTool(std::span<const std::string_view> args, std::ostream& out,
                       std::ostream& err);
