<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>varnex::app::CommandLine</name>
    <message>
        <source>Data files (code.txt, setting.txt, price.txt, alert.txt, holding.txt, place.txt)
live beside the program when its folder can be written and is not a system
program folder such as /usr/bin (a build tree, an unpacked copy); otherwise, as
when installed, in $XDG_DATA_HOME/%1 (by default ~/.local/share/%1).
</source>
        <translation>Data files (code.txt, setting.txt, price.txt, alert.txt, holding.txt, place.txt)
live beside the program when its folder can be written and is not a system
program folder such as /usr/bin (a build tree, an unpacked copy); otherwise, as
when installed, in $XDG_DATA_HOME/%1 (by default ~/.local/share/%1).
</translation>
    </message>
    <message>
        <source>The quote service to ask for this run, instead of the built-in one (%1).</source>
        <translation>The quote service to ask for this run, instead of the built-in one (%1).</translation>
    </message>
    <message>
        <source>The quote service to ask while the first one fails, instead of the built-in one (%1). With --quote-host alone this run asks that one host only.</source>
        <translation>The quote service to ask while the first one fails, instead of the built-in one (%1). With --quote-host alone this run asks that one host only.</translation>
    </message>
    <message>
        <source>%1: a tiny desktop stock ticker.</source>
        <translation>%1: a tiny desktop stock ticker.</translation>
    </message>
    <message>
        <source>This copy uses: %1
</source>
        <translation>This copy uses: %1
</translation>
    </message>
    <message>
        <source>%1: one command at a time
</source>
        <translation>%1: one command at a time
</translation>
    </message>
    <message>
        <source>%1: --%2 must be HOST[:PORT], got &apos;%3&apos;
</source>
        <translation>%1: --%2 must be HOST[:PORT], got &apos;%3&apos;
</translation>
    </message>
</context>
<context>
    <name>varnex::app::RunningCopy</name>
    <message>
        <source>%1: no running copy to ask to %2
</source>
        <translation>%1: no running copy to ask to %2
</translation>
    </message>
    <message>
        <source>%1: the running copy wrote its prices but did not end within 30 s
</source>
        <translation>%1: the running copy wrote its prices but did not end within 30 s
</translation>
    </message>
    <message>
        <source>提示！</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>此程序已经运行！</source>
        <translation>This program is already running!</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>varnex::app::main</name>
    <message>
        <source>%1: needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)
</source>
        <translation>%1: needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)
</translation>
    </message>
</context>
<context>
    <name>varnex::ui::AboutPage</name>
    <message>
        <source>官方主页：</source>
        <translation>Home page:</translation>
    </message>
</context>
<context>
    <name>varnex::ui::AlertViews</name>
    <message>
        <source>第 %1 行：</source>
        <translation>Line %1: </translation>
    </message>
    <message>
        <source>%1 不是可用的代码</source>
        <translation>%1 is not a usable code</translation>
    </message>
    <message>
        <source>缺少 &gt;= 或 &lt;=</source>
        <translation>missing &gt;= or &lt;=</translation>
    </message>
    <message>
        <source>%1 不是 &gt;= 或 &lt;=</source>
        <translation>%1 is not &gt;= or &lt;=</translation>
    </message>
    <message>
        <source>缺少价格或涨跌幅</source>
        <translation>missing a price or a percent change</translation>
    </message>
    <message>
        <source>%1 不是价格（如 10.50）或带正负号的涨跌幅（如 +3%）</source>
        <translation>%1 is not a price (such as 10.50) or a signed percent change (such as +3%)</translation>
    </message>
    <message>
        <source>多余的 %1</source>
        <translation>extra %1</translation>
    </message>
    <message>
        <source>不会提醒</source>
        <translation>it will not alert</translation>
    </message>
    <message>
        <source>净值 </source>
        <translation>NAV </translation>
    </message>
    <message>
        <source>估值 %1（盘中估算，不是净值）</source>
        <translation>Estimate %1 (intraday estimate, not a NAV)</translation>
    </message>
</context>
<context>
    <name>varnex::ui::CodesPage</name>
    <message>
        <source>一行一个代码：

如：
沪证,sh+代码
sh000001 （上证指数）
sh601299  （中国北车）

深证,sz+代码
sz399001 （深证成指）
sz002315 （焦点科技）

</source>
        <translation>One code a line:

Such as:
Shanghai, sh+code
sh000001 (Shanghai index)
sh601299 (a stock)

Shenzhen, sz+code
sz399001 (Shenzhen index)
sz002315 (a stock)

</translation>
    </message>
    <message>
        <source>第 %1 行 &quot;%2&quot; 不是可用的代码</source>
        <translation>Line %1 &quot;%2&quot; is not a usable code</translation>
    </message>
    <message>
        <source>（共 %1 行）</source>
        <translation> (%1 lines in all)</translation>
    </message>
</context>
<context>
    <name>varnex::ui::CommandWords</name>
    <message>
        <source>刷新价格</source>
        <translation>Refresh prices</translation>
    </message>
    <message>
        <source>Asks the running ticker for new prices.</source>
        <translation>Asks the running ticker for new prices.</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Opens the running ticker&apos;s settings.</source>
        <translation>Opens the running ticker&apos;s settings.</translation>
    </message>
    <message>
        <source>Brings the running ticker forward, shown if it was hidden.</source>
        <translation>Brings the running ticker forward, shown if it was hidden.</translation>
    </message>
    <message>
        <source>显示/隐藏</source>
        <translation>Show/Hide</translation>
    </message>
    <message>
        <source>Hides the running ticker, or shows it again: for a keyboard shortcut.</source>
        <translation>Hides the running ticker, or shows it again: for a keyboard shortcut.</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Ends the running ticker; returns once its price history is written.</source>
        <translation>Ends the running ticker; returns once its price history is written.</translation>
    </message>
</context>
<context>
    <name>varnex::ui::FundWords</name>
    <message>
        <source>七日年化 %1% 万份收益 %2</source>
        <translation>7-day yield %1% per 10k %2</translation>
    </message>
    <message>
        <source> 估 %1</source>
        <translation> Est %1</translation>
    </message>
    <message>
        <source> 净值日 %1</source>
        <translation> NAV of %1</translation>
    </message>
    <message>
        <source>货币基金：七日年化 %1%，万份收益 %2 元（%3）</source>
        <translation>Money-market fund: 7-day annualised yield %1%, income per 10,000 units %2 CNY (%3)</translation>
    </message>
    <message>
        <source>显示估值 %1 %2%，%3 %4 估算，不是净值</source>
        <translation>Showing the estimate %1 %2%, estimated at %3 %4, not a NAV</translation>
    </message>
    <message>
        <source>最新净值 %1 %2%，净值日期 %3</source>
        <translation>Latest NAV %1 %2%, NAV date %3</translation>
    </message>
    <message>
        <source>净值晚于 %1 未公布，显示的是 %2 的净值</source>
        <translation>No NAV published for %1 yet: showing the NAV of %2</translation>
    </message>
</context>
<context>
    <name>varnex::ui::HoldingViews</name>
    <message>
        <source>第 %1 行：</source>
        <translation>Line %1: </translation>
    </message>
    <message>
        <source>%1 不是可用的代码</source>
        <translation>%1 is not a usable code</translation>
    </message>
    <message>
        <source>缺少股数</source>
        <translation>missing the number of shares</translation>
    </message>
    <message>
        <source>%1 不是大于零、至多 %2 位的整数股数</source>
        <translation>%1 is not a whole number of shares above zero, of at most %2 digits</translation>
    </message>
    <message>
        <source>缺少成本价</source>
        <translation>missing the cost price</translation>
    </message>
    <message>
        <source>%1 不是大于零、至多 %2 位整数和 4 位小数的成本价</source>
        <translation>%1 is not a cost price above zero, of at most %2 whole digits and 4 decimals</translation>
    </message>
    <message>
        <source>%1 不是买入日期（如 2026-12-16）</source>
        <translation>%1 is not a purchase date (such as 2026-12-16)</translation>
    </message>
    <message>
        <source>多余的 %1</source>
        <translation>extra %1</translation>
    </message>
    <message>
        <source>—（数额过大，无法计算）</source>
        <translation>— (too large to reckon)</translation>
    </message>
    <message>
        <source>—（记录的价格没有昨收）</source>
        <translation>— (recorded prices have no previous close)</translation>
    </message>
    <message>
        <source>（按记录的价格计算）</source>
        <translation> (reckoned from recorded prices)</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>（按此前的行情计算）</source>
        <translation> (reckoned from earlier prices)</translation>
    </message>
    <message>
        <source>没有行情可算</source>
        <translation>there are no prices to reckon it with</translation>
    </message>
    <message>
        <source>持仓盈亏 </source>
        <translation>Holding P/L </translation>
    </message>
    <message>
        <source>持仓 %1 股，成本 %2</source>
        <translation>Holding %1 shares, cost %2</translation>
    </message>
    <message>
        <source>市值 %1 %2</source>
        <translation>Market value %1 %2</translation>
    </message>
    <message>
        <source>当日盈亏 </source>
        <translation>Day&apos;s P/L </translation>
    </message>
    <message>
        <source>当日盈亏 %1（%2）</source>
        <translation>Day&apos;s P/L %1 (%2)</translation>
    </message>
    <message>
        <source>总盈亏 %1（%2）</source>
        <translation>Total P/L %1 (%2)</translation>
    </message>
    <message>
        <source>（按 %1 %2 的行情计算）</source>
        <translation> (reckoned from %1 %2 prices)</translation>
    </message>
    <message>
        <source>当日盈亏</source>
        <translation>Day&apos;s P/L</translation>
    </message>
    <message>
        <source>总盈亏</source>
        <translation>Total P/L</translation>
    </message>
    <message>
        <source>缺少份额</source>
        <translation>missing units</translation>
    </message>
    <message>
        <source>%1 不是大于零、至多 %2 位整数和 2 位小数的基金份额</source>
        <translation>%1 is not a number of fund units above zero, with at most %2 whole digits and 2 decimals</translation>
    </message>
    <message>
        <source>持有 %1 份，成本 %2</source>
        <translation>Holding %1 units, cost %2</translation>
    </message>
    <message>
        <source>按 %1 的净值计算，不含当日估值</source>
        <translation>Reckoned from the NAV of %1, without the day&apos;s estimate</translation>
    </message>
</context>
<context>
    <name>varnex::ui::InterfaceLanguage</name>
    <message>
        <source>zh_CN</source>
        <comment>the locale of the words: the translation&apos;s own language</comment>
        <translation>en</translation>
    </message>
</context>
<context>
    <name>varnex::ui::LineFileEditor</name>
    <message>
        <source>一行一条提醒：代码 &gt;= 或 &lt;= 价格或涨跌幅
如：
sh600000 &gt;= 10.50
sz000001 &lt;= -3%</source>
        <translation>One alert a line: code &gt;= or &lt;= a price or a percent change
Such as:
sh600000 &gt;= 10.50
sz000001 &lt;= -3%</translation>
    </message>
    <message>
        <source>一行一笔持仓：代码 股数 成本价 [买入日期]
如：
sh600000 1000 10.52
hk00700 200 388.4 2026-12-16</source>
        <translation>One holding a line: code shares cost [purchase date]
Such as:
sh600000 1000 10.52
hk00700 200 388.4 2026-12-16</translation>
    </message>
    <message>
        <source>……（另有 %1 处）</source>
        <translation>… (%1 more)</translation>
    </message>
    <message>
        <source>第 %1 行：%2 不在代码列表中，%3</source>
        <translation>Line %1: %2 is not in the code list; %3</translation>
    </message>
</context>
<context>
    <name>varnex::ui::MarketWords</name>
    <message>
        <source>北京时间</source>
        <translation>Beijing time</translation>
    </message>
    <message>
        <source>沪深京 sh、sz、bj 加 6 位数字</source>
        <translation>A shares: sh, sz, bj + 6 digits</translation>
    </message>
    <message>
        <source>香港时间</source>
        <translation>Hong Kong time</translation>
    </message>
    <message>
        <source>港股 hk 加 5 位数字或指数名（hkHSI）</source>
        <translation>Hong Kong: hk + 5 digits or an index (hkHSI)</translation>
    </message>
    <message>
        <source>纽约时间</source>
        <translation>New York time</translation>
    </message>
    <message>
        <source>美股 gb_ 加小写代码（gb_aapl）</source>
        <translation>US: gb_ + lower-case symbol (gb_aapl)</translation>
    </message>
    <message>
        <source>新浪</source>
        <translation>Source 1</translation>
    </message>
    <message>
        <source>腾讯</source>
        <translation>Source 2</translation>
    </message>
    <message>
        <source>场外基金 of 加 6 位数字（of110022）</source>
        <translation>Funds: of + 6 digits (of110022)</translation>
    </message>
</context>
<context>
    <name>varnex::ui::SettingRowsPage</name>
    <message>
        <source>登录时自动启动</source>
        <translation>Start at login</translation>
    </message>
</context>
<context>
    <name>varnex::ui::SettingWords</name>
    <message>
        <source>保持在所有窗口最前</source>
        <translation>Stay on top of all windows</translation>
    </message>
    <message>
        <source>8秒</source>
        <translation>8 s</translation>
    </message>
    <message>
        <source>30秒</source>
        <translation>30 s</translation>
    </message>
    <message>
        <source>小</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>普通</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>大</source>
        <translation>Large</translation>
    </message>
    <message>
        <source>仅在交易时段刷新</source>
        <translation>Refresh only during trading hours</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>红涨绿跌</source>
        <translation>Red up</translation>
    </message>
    <message>
        <source>绿涨红跌</source>
        <translation>Green up</translation>
    </message>
    <message>
        <source>白色</source>
        <translation>White</translation>
    </message>
    <message>
        <source>描边</source>
        <translation>Outline</translation>
    </message>
    <message>
        <source>记住窗口位置</source>
        <translation>Remember the window&apos;s place</translation>
    </message>
    <message>
        <source>显示名称</source>
        <translation>Show names</translation>
    </message>
    <message>
        <source>显示当日盈亏</source>
        <translation>Show the day&apos;s P/L</translation>
    </message>
    <message>
        <source>显示盘前盘后价格</source>
        <translation>Show pre-market and after-hours prices</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>只用新浪</source>
        <translation>Source 1 only</translation>
    </message>
    <message>
        <source>只用腾讯</source>
        <translation>Source 2 only</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>Follow system</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>更新频率：</source>
        <translation>Refresh:</translation>
    </message>
    <message>
        <source>字体大小：</source>
        <translation>Text size:</translation>
    </message>
    <message>
        <source>文字颜色：</source>
        <translation>Text colour:</translation>
    </message>
    <message>
        <source>行情来源：</source>
        <translation>Quotes from:</translation>
    </message>
    <message>
        <source>界面语言：</source>
        <translation>Language:</translation>
    </message>
</context>
<context>
    <name>varnex::ui::SettingsDialog</name>
    <message>
        <source>提醒</source>
        <translation>Alerts</translation>
    </message>
    <message>
        <source>持仓</source>
        <translation>Holdings</translation>
    </message>
    <message>
        <source>代码设置</source>
        <translation>Codes</translation>
    </message>
    <message>
        <source>基本设置</source>
        <translation>Basic</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>More</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>设置已修改，尚未保存。要保存吗？</source>
        <translation>The settings were changed and are not saved. Save them?</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>不保存</source>
        <translation>Don&apos;t save</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>varnex::ui::StatusText</name>
    <message>
        <source>M月d日 HH:mm:ss</source>
        <translation>MMM d HH:mm:ss</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>无法连接行情服务器（连接被拒绝）</source>
        <translation>Cannot connect to the quote server (connection refused)</translation>
    </message>
    <message>
        <source>找不到行情服务器</source>
        <translation>Quote server not found</translation>
    </message>
    <message>
        <source>行情服务器应答超时</source>
        <translation>The quote server did not answer in time</translation>
    </message>
    <message>
        <source>行情服务器返回 HTTP 状态 %1</source>
        <translation>The quote server answered with HTTP status %1</translation>
    </message>
    <message>
        <source>回复第 %1 行的字段不足</source>
        <translation>Line %1 of the reply has too few fields</translation>
    </message>
    <message>
        <source>回复第 %1 行的昨收价不是数字或为零</source>
        <translation>The previous close on line %1 of the reply is not a number, or zero</translation>
    </message>
    <message>
        <source>回复第 %1 行的现价不是数字</source>
        <translation>The price on line %1 of the reply is not a number</translation>
    </message>
    <message>
        <source>没有代码 &quot;%1&quot; 的行情</source>
        <translation>No quote for the code &quot;%1&quot;</translation>
    </message>
    <message>
        <source>行情服务器的回复中没有所请求的行情</source>
        <translation>The quote server&apos;s reply holds none of the quotes asked for</translation>
    </message>
    <message>
        <source>网络错误：%1</source>
        <translation>Network error: %1</translation>
    </message>
    <message>
        <source>回复无法读取：%1</source>
        <translation>The reply cannot be read: %1</translation>
    </message>
    <message>
        <source>%1：行情服务器的回复中没有它的行情</source>
        <translation>%1: the quote server&apos;s reply has no quote for it</translation>
    </message>
    <message>
        <source>行情服务器没有这个代码的行情</source>
        <translation>the quote server has no quote for this code</translation>
    </message>
    <message>
        <source>回复中它的一行字段不足</source>
        <translation>its line in the reply has too few fields</translation>
    </message>
    <message>
        <source>回复中它的昨收价不是数字或为零</source>
        <translation>its previous close in the reply is not a number, or zero</translation>
    </message>
    <message>
        <source>回复中它的现价不是数字</source>
        <translation>its price in the reply is not a number</translation>
    </message>
    <message>
        <source>回复中它的一行无法读取</source>
        <translation>its line in the reply cannot be read</translation>
    </message>
    <message>
        <source>，显示的是之前的价格</source>
        <translation>; the prices shown are earlier ones</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>盘前</source>
        <translation>Pre</translation>
    </message>
    <message>
        <source>盘后</source>
        <translation>After</translation>
    </message>
    <message>
        <source>
%1行情没有盘前盘后价格</source>
        <translation>
%1 gives no pre-market or after-hours prices</translation>
    </message>
    <message>
        <source>%1：记录的价格，尚无新的行情</source>
        <translation>%1: recorded prices, no new quote yet</translation>
    </message>
    <message>
        <source>%1：记录的价格，记于 %2 或更早，尚无新的行情</source>
        <translation>%1: prices recorded at %2 or earlier, no new quote yet</translation>
    </message>
    <message>
        <source>%1 已退市：没有新的成交</source>
        <translation>%1 is delisted: no new trades</translation>
    </message>
    <message>
        <source>%1 停牌：今日没有成交</source>
        <translation>%1 is suspended: no trades today</translation>
    </message>
    <message>
        <source>%1 尚未成交：%2 %3开盘前没有价格</source>
        <translation>%1 has not traded yet: no price before the opening at %2 %3</translation>
    </message>
    <message>
        <source>更新于 %1</source>
        <translation>Updated %1</translation>
    </message>
    <message>
        <source>尚未更新</source>
        <translation>Not updated yet</translation>
    </message>
    <message>
        <source>行情来自%1</source>
        <translation>Prices from %1</translation>
    </message>
    <message>
        <source>休市中，下次开盘 %1 %2</source>
        <translation>Market closed; next opening %1 %2</translation>
    </message>
    <message>
        <source>M月d日 HH:mm</source>
        <translation>MMM d HH:mm</translation>
    </message>
</context>
</TS>
