// quorvel_model_sort: reads one value a line from standard input and prints
// them in the model's DIRTRAVERSE order, for tests that check an order from
// outside C++ (values with a newline cannot be passed this way).
#include "dirtraverse_model.hpp"

#include <iostream>
#include <string>
#include <vector>

int main() {
    std::vector<std::string> values;
    for (std::string line; std::getline(std::cin, line);) values.push_back(line);
    for (const std::string& v : quorvel_test::model_sorted(values)) std::cout << v << '\n';
    return 0;
}
