// The commands of gaugebench, one file each; main.cpp keeps the table.
#pragma once

#include <string>
#include <vector>

namespace gaugebench {

int list_command(const std::vector<std::string>& args);
int inspect_command(const std::vector<std::string>& args);
int render_command(const std::vector<std::string>& args);
int run_command(const std::vector<std::string>& args);
int serve_command(const std::vector<std::string>& args);

}  // namespace gaugebench
