#pragma once
// The service's plan type codes. Plans on sale, the user's plans and the nodes reserved for
// one kind of plan all use them.
namespace ravo::models {

enum class PlanType { free = 0, pro = 1, premium = 2, dataPack = 3, trial = 4, lite = 5 };

} // namespace ravo::models
