// vornalux-bank: the factory-bank compiler.
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/bank/BankTool.h"

// Passes the arguments after the program name to runBankTool and exits with its status.
int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return static_cast<int>(runBankTool(args, std::cout, std::cerr));
}
