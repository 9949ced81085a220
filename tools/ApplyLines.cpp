/*
 * Turns lines of JSON into plans, one per file. A line that fails adds "source:line: reason" to
 * errors and reading goes on, so one bad line costs only itself.
 */
#include "ApplyLines.h"

#include <nlohmann/json.hpp>

#include <map>

namespace kestrel::tool {

std::vector<ApplyPlan> ReadPlans(std::istream& in, const std::string& source, std::vector<std::string>& errors)
{
    std::vector<ApplyPlan> plans;
    std::map<std::string, std::size_t> planOf;
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counts blank lines too, so that the number matches the one an editor shows.
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        const auto error = [&](const std::string& reason) {
            errors.push_back(source + ":" + std::to_string(number) + ": " + reason);
        };
        const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
        if (object.is_discarded()) {
            error("no JSON");
            continue;
        }
        try {
            std::optional<ApplyPlan> plan = PlanFromJson(object);
            if (!plan)
                continue;
            const auto [at, added] = planOf.try_emplace(plan->file, plans.size());
            if (added)
                plans.push_back(std::move(*plan));
            else
                plans[at->second] = std::move(*plan);
        } catch (const PlanError& e) {
            error(e.what());
        }
    }
    return plans;
}

} // namespace kestrel::tool
