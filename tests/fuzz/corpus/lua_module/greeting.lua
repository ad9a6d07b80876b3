-- A second module, found through the framework's loader as "demo.greeting".
local M = {}

function M.Hello()
    return "hello from demo.greeting"
end

return M
