// What the benchmarks that run the program headless share: the clock, the
// median of a few runs, the floor of reading files once, and the platform
// set up as the program sets it up.
#pragma once
#include <string>
#include <vector>

double nowMs();
double median(std::vector<double> v);
// The floor: every file once, the way a card load reads it (open, read it
// whole, close), without the program's name resolution. Bytes read, or -1
// when a file cannot be read.
long long readEveryFile(const std::vector<std::string>& files);
// The headless platform with the rooms registered as the program has them,
// so that the project's files are reached as the program reaches them.
void platformSetUp();
