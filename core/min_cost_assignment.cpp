/*
 * Rows join one at a time, each by a cheapest augmenting path over reduced costs; potentials and
 * matches carry over, so earlier rows may change columns but stay assigned.
 */
#include "core/min_cost_assignment.h"

#include <limits>

std::vector<int> MinCostAssignment(const std::vector<double>& cost, int n) {
  // Potentials u (rows) and v (columns), 1-based with column 0 as the free
  // slot the augmenting path starts from (Kuhn-Munkres with Dijkstra-like
  // column scans).
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> u(n + 1), v(n + 1);
  std::vector<int> rowOf(n + 1), way(n + 1);
  for (int i = 1; i <= n; ++i) {
    rowOf[0] = i;
    int j0 = 0;
    std::vector<double> least(n + 1, inf);
    std::vector<bool> used(n + 1, false);
    do {
      used[j0] = true;
      const int i0 = rowOf[j0];
      double delta = inf;
      int j1 = 0;
      for (int j = 1; j <= n; ++j) {
        if (used[j]) continue;
        const double reduced = cost[std::size_t(i0 - 1) * n + (j - 1)] - u[i0] - v[j];
        if (reduced < least[j]) least[j] = reduced, way[j] = j0;
        if (least[j] < delta) delta = least[j], j1 = j;
      }
      for (int j = 0; j <= n; ++j) {
        // Matched pairs keep reduced cost zero, since row and column shift oppositely; least drops
        // by the same delta, so earlier scans stay valid.
        if (used[j])
          u[rowOf[j]] += delta, v[j] -= delta;
        else
          least[j] -= delta;
      }
      j0 = j1;
    } while (rowOf[j0] != 0);
    // Walks the path back to column 0, moving each row one column along; the new row, parked in
    // column 0, lands last.
    do {
      const int j1 = way[j0];
      rowOf[j0] = rowOf[j1];
      j0 = j1;
    } while (j0 != 0);
  }
  std::vector<int> columnOf(n, -1);
  for (int j = 1; j <= n; ++j) {
    if (rowOf[j] > 0) columnOf[rowOf[j] - 1] = j - 1;
  }
  return columnOf;
}
