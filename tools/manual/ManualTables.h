// The parts of docs/manual.md that are made from the code: the parameter table, what the 0..127
// settings mean in the units a person hears, the lists of the menus, and the factory bank from
// its program texts. Each part sits between two marker lines in the manual:
//   <!-- generated: NAME -->  ...  <!-- end generated: NAME -->
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The names of the generated parts, in the order the manual has them.
std::vector<std::string> manualSections();

// The markdown of one part (without its markers); empty for an unknown name. The bank part reads
// the program texts of `factoryDir`; on a text that does not read, `error` says which.
std::string manualSection(std::string_view name, const std::filesystem::path& factoryDir,
                          std::string& error);

// The manual with every part replaced by what the code gives now. Fails (returns false, sets
// `error`) when a part's markers are missing, doubled or out of order.
bool refreshManual(std::string_view manual, const std::filesystem::path& factoryDir,
                   std::string& refreshed, std::string& error);
