// The assignment of rows to columns of a square cost table with the least
// total cost (the Hungarian method, O(n³)).
#pragma once

#include <vector>

// cost is n x n, row-major; returns for each row the column it is given.
std::vector<int> MinCostAssignment(const std::vector<double>& cost, int n);
